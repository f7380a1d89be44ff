#!/usr/bin/python3
"""Runs a Java program of ours through the end-to-end harness: a private
msqlsrv, the driver registered in a private unixODBC configuration, and the
program's output held against expected/<name>.out.

  run_java_client.py --name NAME --java JAVA --classpath CP --library-dir DIR
                     --main CLASS [--jvm-option OPT ...] [--threading N]
                     [--manager-trace-file F] [--program-arg ARG ...]
                     -- HARNESS_ARGS...

The harness's own options (--server, --driver, --odbcinst, --asan-runtime)
follow the "--"; the program is given the data source and the user.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "e2e"))
import harness  # noqa: E402
import sanitizer_report  # noqa: E402


def jvm_sanitizer_wrapper(harness_args):
    """Under the sanitizer run-time the JVM needs two of its options changed,
    set through `env` in front of java (the harness sets the others):
    the JVM handles SIGSEGV itself (implicit null checks, safepoints), so the
    run-time must leave that signal alone; and LeakSanitizer's tracer
    crashes on the JVM's threads at exit, so leaks are not looked for here
    (the workers' own tests through the stand-in look for them)."""
    if "--asan-runtime" not in harness_args:
        return []
    options = sanitizer_report.sanitizer_env("", None, None)["ASAN_OPTIONS"]
    options = options.replace("detect_leaks=1", "detect_leaks=0") + ":handle_segv=0"
    return ["--wrapper", "env ASAN_OPTIONS=" + options]


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--name", required=True, help="test name; expected/NAME.out")
    p.add_argument("--java", required=True, help="the java launcher")
    p.add_argument("--classpath", required=True)
    p.add_argument("--library-dir", required=True, help="where libkelpojav.so is")
    p.add_argument("--main", required=True, help="the class to run")
    p.add_argument("--jvm-option", action="append", default=[])
    p.add_argument("--program-arg", action="append", default=[],
                   help="an argument for the program after the data source and user")
    p.add_argument("--threading", help="unixODBC's Threading for the driver (0 to 3)")
    p.add_argument("--manager-trace-file",
                   help="turn unixODBC's tracing on, logging to this file")
    args, rest = p.parse_known_args()
    if rest[:1] == ["--"]:
        rest = rest[1:]
    harness.CLIENTS[args.name] = dict(
        argv=[args.java] + args.jvm_option
        + ["-Djava.library.path=" + args.library_dir, "-cp", args.classpath, args.main,
           "{dsn}", "{user}"] + args.program_arg,
        # An absolute path: the harness joins it to its own directory, which
        # leaves it as it is.
        expected=os.path.join(HERE, "expected", args.name),
        manager="unixodbc", trace=harness.CONNECT_TRACE)
    if args.threading:
        harness.CLIENTS[args.name]["threading"] = args.threading
    if args.manager_trace_file:
        harness.CLIENTS[args.name]["manager_trace"] = args.manager_trace_file
    sys.argv = [sys.argv[0], "--client", args.name] + rest + jvm_sanitizer_wrapper(rest)
    return harness.main()


if __name__ == "__main__":
    sys.exit(main())
