#!/usr/bin/env python3
"""The Java demo: the example program (java/examples/KelpoExample.java) on a
sample mSQL server, through unixODBC, the 2.x driver and libkelpojav.

  scripts/demo_java.py BUILD_DIR      (./kelpo demo-java runs it with build/)

The server and the private unixODBC configuration are the ones of demo.py;
everything lives in a temporary directory that is removed at the end.
"""
import os
import shutil
import signal
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import demo  # noqa: E402

USAGE = "usage: demo_java.py BUILD_DIR"
DRIVER_NAME = "Kelpo mSQL 2.x"  # the section in odbcinst.ini


def demo_java(argv, work):
    if len(argv) != 1:
        sys.stderr.write(USAGE + "\n")
        raise demo.Exit(2)
    build, _ = demo.parse_args(argv)
    server_bin = os.path.join(build, "bin", "msqlsrv")
    driver_lib = os.path.join(build, "lib", "libkelpodr2.so")
    odbcinst_template = os.path.join(build, "odbcinst.ini")
    lib_dir = os.path.join(build, "lib")
    classpath = [os.path.join(lib_dir, "kelpojav.jar"),
                 os.path.join(build, "java", "examples", "kelpojav_example.jar")]
    for path in [server_bin, driver_lib, odbcinst_template,
                 os.path.join(lib_dir, "libkelpojav.so")] + classpath:
        if not os.path.exists(path):
            demo.die("%s is missing; build with a JDK first (./kelpo build)" % path)
    java = shutil.which("java")
    if not java:
        demo.die("java is needed (Debian: openjdk-17-jdk-headless)")
    if not shutil.which("odbcinst"):
        demo.die("unixODBC's odbcinst is needed (Debian: odbcinst)")

    with demo.start_server(server_bin, work, 2) as server:
        env = demo.register_driver(work, server.port, odbcinst_template, DRIVER_NAME, driver_lib)
        argv = [java, "-Djava.library.path=" + lib_dir, "-cp", os.pathsep.join(classpath),
                "KelpoExample", demo.DSN, demo.USER]
        demo.say("running: " + " ".join(argv))
        demo.run(argv, env)
        demo.say("stopping msqlsrv")


def main():
    signal.signal(signal.SIGTERM, demo.on_signal)
    signal.signal(signal.SIGINT, demo.on_signal)
    work = tempfile.mkdtemp(prefix="kelpo-demo-java.")
    try:
        demo_java(sys.argv[1:], work)
        return 0
    except demo.Exit as e:
        return e.status
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
