/*
 * Builds and holds the process-wide JNI lookup cache: KELPOJAV's field ids, the String class with
 * its byte-array constructor and getBytes, and the UTF-8 Charset. loadJniClasses fills it in that
 * order and stops at the first miss with the JVM's exception pending. unloadJniClasses releases
 * the global references and resets the struct, whether the load was complete or partial. Readers
 * reach it only through jniClasses, a const reference to the same static.
 */
#include "jni_classes.h"

namespace kelpo::jni {
namespace {

using javabridge::Field;

// Only the class and charset are held as global references; the ids need none.
JniClasses classes;

struct FieldDeclaration {
  Field field;
  const char *name;
  const char *signature;
};

constexpr char kInt[] = "I";
constexpr char kString[] = "Ljava/lang/String;";

// Declaration order of KELPOJAV.java; the enum is the same order.
constexpr FieldDeclaration kFieldDeclarations[javabridge::kFieldCount] = {
    {Field::henv, "henv", kInt},           {Field::hdbc, "hdbc", kInt},
    {Field::hstmt, "hstmt", kInt},         {Field::attrText, "attrText", kString},
    {Field::attrValue, "attrValue", kInt}, {Field::colName, "colName", kString},
    {Field::sqlType, "sqlType", kInt},     {Field::precision, "precision", kInt},
    {Field::scale, "scale", kInt},         {Field::nullable, "nullable", kInt},
    {Field::wasNull, "wasNull", kInt},     {Field::paramRow, "paramRow", kInt},
};

// A global reference to the class, or null with an exception pending.
jclass globalClass(JNIEnv *env, const char *name) {
  jclass local = env->FindClass(name);
  if (local == nullptr) return nullptr;
  // Promoted to a global reference so the class outlives this native frame; the local reference is
  // dropped either way.
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return global;
}

bool loadUtf8(JNIEnv *env) {
  jclass charsets = env->FindClass("java/nio/charset/StandardCharsets");
  if (charsets == nullptr) return false;
  jfieldID utf8Field = env->GetStaticFieldID(charsets, "UTF_8", "Ljava/nio/charset/Charset;");
  // A missing field leaves NoSuchFieldError pending and skips straight to cleanup.
  jobject utf8 = utf8Field ? env->GetStaticObjectField(charsets, utf8Field) : nullptr;
  env->DeleteLocalRef(charsets);
  if (utf8 == nullptr) return false;
  // Kept as a global so every later call can pass it to getBytes and the String constructor.
  classes.utf8 = env->NewGlobalRef(utf8);
  env->DeleteLocalRef(utf8);
  return classes.utf8 != nullptr;
}

bool loadFields(JNIEnv *env) {
  jclass kelpojav = env->FindClass(kKelpojavClass);
  if (kelpojav == nullptr) return false;
  bool ok = true;
  for (const FieldDeclaration &declared : kFieldDeclarations) {
    jfieldID id = env->GetFieldID(kelpojav, declared.name, declared.signature);
    if (id == nullptr) {
      ok = false;
      // Stops at the first missing field, since further lookups are not allowed while
      // NoSuchFieldError is pending.
      break;
    }
    classes.fields[static_cast<int>(declared.field)] = id;
  }
  env->DeleteLocalRef(kelpojav);
  return ok;
}

}  // namespace

bool loadJniClasses(JNIEnv *env) {
  // A field mismatch stops the load before the charset is looked up.
  if (!loadFields(env) || !loadUtf8(env)) return false;
  classes.string = globalClass(env, "java/lang/String");
  if (classes.string == nullptr) return false;
  classes.stringFromBytes =
      env->GetMethodID(classes.string, "<init>", "([BLjava/nio/charset/Charset;)V");
  classes.stringGetBytes =
      env->GetMethodID(classes.string, "getBytes", "(Ljava/nio/charset/Charset;)[B");
  return classes.stringFromBytes != nullptr && classes.stringGetBytes != nullptr;
}

void unloadJniClasses(JNIEnv *env) {
  if (classes.string != nullptr) env->DeleteGlobalRef(classes.string);
  if (classes.utf8 != nullptr) env->DeleteGlobalRef(classes.utf8);
  // Resetting nulls both references, so a second unload deletes nothing twice.
  classes = JniClasses{};
}

const JniClasses &jniClasses() { return classes; }

}  // namespace kelpo::jni
