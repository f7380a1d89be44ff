"""Running uninstrumented clients with the sanitizer run-time, and telling
the driver's findings from the clients' own leaks."""
import os
import re

ASAN_EXIT = 86
ANY_REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer")
LEAK_REPORT = re.compile(r"^=+\n==\d+==ERROR: LeakSanitizer.*?^SUMMARY: AddressSanitizer: "
                         r"[^\n]*leaked[^\n]*\n", re.M | re.S)


def sanitizer_env(runtime, suppressions, workdir):
    """Environment for a client that gets the run-time preloaded (it must
    come first). A report ends the client with ASAN_EXIT."""
    env = {
        "LD_PRELOAD": runtime,
        "ASAN_OPTIONS": "halt_on_error=1:abort_on_error=0:exitcode=%d:"
                        "detect_leaks=1:malloc_context_size=30" % ASAN_EXIT,
        "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
    }
    if suppressions:
        path = os.path.join(workdir, "asan.supp")
        with open(path, "w") as f:
            f.write("\n".join(suppressions) + "\n")
        env["ASAN_OPTIONS"] += ":suppressions=" + path
    return env


def without_leak_reports(err):
    return LEAK_REPORT.sub("", err)


def split_leaks(err, marks):
    """Splits LeakSanitizer's records into those with a frame that contains
    one of `marks` (the driver library, our source tree) and the others: the
    clients do not free everything at exit, and only our leaks count."""
    ours, foreign = [], []
    block = None
    for line in err.splitlines() + [""]:
        if re.match(r"(Direct|Indirect) leak of ", line):
            block = [line]
        elif block is not None:
            if line.strip():
                block.append(line)
                continue
            text = "\n".join(block)
            (ours if any(m in text for m in marks) else foreign).append(text)
            block = None
    return ours, foreign


def judge(err, returncode, marks):
    """Returns (problems, status_ok, foreign_leaks) for a client's run."""
    ours, foreign = split_leaks(err, marks)
    if ANY_REPORT.search(err.replace("ERROR: LeakSanitizer", "")):
        return ["a sanitizer reported an error (see standard error)"], False, foreign
    if ours:
        return ["leaks that involve the driver:\n" + "\n\n".join(ours)], False, foreign
    status_ok = returncode in (0, None) or (foreign and returncode == ASAN_EXIT)
    return [], status_ok, foreign
