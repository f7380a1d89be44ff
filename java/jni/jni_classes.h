// The classes, fields and methods the JNI front end uses, looked up once when
// the JVM loads the library (JNI_OnLoad runs before any native method of
// KELPOJAV can be called, so the cache needs no lock).
#pragma once

#include <jni.h>

#include "java_call.h"

namespace kelpo::jni {

constexpr char kKelpojavClass[] = "Kelpo/sql/dll/KELPOJAV";

struct JniClasses {
  // Kelpo.sql.dll.KELPOJAV's twelve fields, indexed by javabridge::Field.
  jfieldID fields[javabridge::kFieldCount] = {};
  // Strings travel as UTF-8 bytes: new String(byte[], UTF_8) and
  // String.getBytes(UTF_8). JNI's own UTF calls use modified UTF-8, which
  // is not what the driver passes, and NewStringUTF is undefined on bad input.
  jclass string = nullptr;
  jmethodID stringFromBytes = nullptr;
  jmethodID stringGetBytes = nullptr;
  jobject utf8 = nullptr;
};

// Fills the cache; false (with a Java exception pending) when a class or
// member is missing, for instance a KELPOJAV whose fields do not match.
bool loadJniClasses(JNIEnv *env);
void unloadJniClasses(JNIEnv *env);
const JniClasses &jniClasses();

}  // namespace kelpo::jni
