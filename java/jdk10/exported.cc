// The JDK 1.0 workers and stubs (Kelpo_sql_dll_KELPOJAV_<method> and
// Java_Kelpo_sql_dll_KELPOJAV_<method>_stub) over the stand-in run-time.
