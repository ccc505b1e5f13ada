#!/usr/bin/env python3
"""The test run's own scripts: what they let through cannot depend on luck.

    strict_checks_test.py SOURCE_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
TRACER = "Tracer caught signal 11: addr=0x0 pc=0x0 sp=0x0\n"
LSAN_AFTER = "==12==LeakSanitizer has encountered a fatal error.\n==12==HINT: LeakSanitizer does not work under ptrace\n"


def report(outputs):
    """A CTest JUnit report of failed tests, one per (name, output)."""
    from xml.sax.saxutils import escape
    cases = "".join(f'<testcase name="{escape(name)}" status="fail"><system-out>{escape(out)}</system-out>'
                    f'</testcase>' for name, out in outputs)
    return f'<?xml version="1.0"?><testsuite tests="{len(outputs)}">{cases}</testsuite>'


def console(endings):
    """CTest's console output of a run that ended the named tests as given ("Timeout",
    "Subprocess aborted", ...; its JUnit report says nothing of it): the line each ends with,
    and the summary."""
    lines = [f"{i + 1}/{len(endings)} Test #{i + 1}: {name} ......***{ending} 600.01 sec"
             for i, (name, ending) in enumerate(endings)]
    lines += ["", "The following tests FAILED:"] + [f"\t{i + 1:3} - {name} ({ending})"
                                                    for i, (name, ending) in enumerate(endings)]
    return "\n".join(lines) + "\n"


def classify(report_path, log_path):
    """What failed_tests.py names: the tracer's expression (backslashes taken out) and the others."""
    named = {}
    for what in ("tracer", "other"):
        named[what] = subprocess.run([sys.executable, os.path.join(SOURCE, "scripts/failed_tests.py"), report_path,
                                      what, log_path], check=True, capture_output=True, text=True).stdout
    named["tracer"] = named["tracer"].replace("\\", "")
    return named


class FailedTests(unittest.TestCase):
    # A test is the tracer's only when the tracer's crash is all that is wrong with it.
    def test_only_the_tracers_crash_alone_is_the_tracers(self):
        # (name, output, how CTest ended it, whether it is the tracer's alone)
        aborted = "Subprocess aborted"
        cases = [
            ("tracer alone", TRACER + LSAN_AFTER, aborted, True),
            ("Sequences/Group.Alone(1/3)", TRACER, "Failed", True),
            ("a leak beside it", "==12==ERROR: LeakSanitizer: detected memory leaks\n" + TRACER, aborted, False),
            ("a failed case beside it", "[  FAILED  ] A.B\n" + TRACER, aborted, False),
            ("an address error beside it", "==12==ERROR: AddressSanitizer: heap-use-after-free\n" + TRACER, aborted,
             False),
            # A child process met the tracer's crash, and the group then ran out of time.
            ("Group.Timed(2/5)", TRACER, "Timeout", False),
            ("a segfault after it", TRACER, "SEGFAULT", False),
            ("killed after it", TRACER, "Subprocess killed", False),
            ("words after it", TRACER + "the view never came back\n", aborted, False),
            ("a child aborted before it", "Aborted (core dumped)\n" + TRACER, aborted, False),
            ("a fatal message before it", "QFATAL: no context\n" + TRACER, aborted, False),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "report.xml")
            log = os.path.join(folder, "ctest.log")
            for name, out, ending, alone in cases:
                with self.subTest(name):
                    with open(path, "w") as file:
                        file.write(report([(name, out)]))
                    with open(log, "w") as file:
                        file.write(console([(name, ending)]))
                    named = classify(path, log)
                    self.assertEqual(name in named["tracer"], alone)
                    self.assertEqual(name in named["other"], not alone)

    # Saved runs of real CTest (tests/scripts/ctest_runs/make_runs.sh): a run goes to a second
    # run only when every test that failed in it is the tracer's alone.
    def test_a_run_is_run_again_only_when_the_tracers_crash_is_all_that_failed(self):
        runs = os.path.join(SOURCE, "tests/scripts/ctest_runs")
        cases = {
            "tracer-alone": True,
            "tracer-and-signal": False,
            "tracer-and-notrun": False,
            "tracer-and-timeout": False,
            "tracer-and-abort": False,
            "tracer-and-killed": False,
            "tracer-and-script": False,
            "tracer-and-leak": False,
        }
        for run, again in cases.items():
            with self.subTest(run):
                named = classify(os.path.join(runs, run, "report.xml"), os.path.join(runs, run, "console.log"))
                if again:
                    self.assertEqual(named["tracer"].strip(), "^(Group.Tracer)$")
                    self.assertEqual(named["other"], "")
                else:
                    self.assertEqual(named["tracer"], "")
                    self.assertNotEqual(named["other"], "")
                    self.assertNotIn("Group.Tracer", named["other"].split("\n"), "the tracer's group itself is not at fault")


class Reruns(unittest.TestCase):
    # The saved run whose one failure is the tracer's, run again by scripts/tracer_reruns with
    # real CTest on a build that holds the group, or none of that name: a rerun that selects no
    # test fails the run, as one that fails again does.
    def test_a_rerun_passes_only_when_the_failed_groups_ran_again_and_passed(self):
        runs = os.path.join(SOURCE, "tests/scripts/ctest_runs/tracer-alone")
        cases = {
            "the group passes again": ("Group.Tracer", "true", True),
            "the group fails again": ("Group.Tracer", "false", False),
            "the rerun selects no test": ("Group.Renamed", "true", False),
        }
        for case, (name, command, passes) in cases.items():
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(folder, "CMakeLists.txt"), "w") as file:
                    file.write("cmake_minimum_required(VERSION 3.20)\nproject(reruns NONE)\nenable_testing()\n"
                               f"add_test(NAME {name} COMMAND {command})\n")
                build = os.path.join(folder, "build")
                subprocess.run(["cmake", "-S", folder, "-B", build], check=True, capture_output=True)
                run = subprocess.run(["bash", os.path.join(SOURCE, "scripts/tracer_reruns"),
                                      os.path.join(runs, "report.xml"), os.path.join(runs, "console.log"), folder,
                                      "ctest", "--test-dir", build], capture_output=True, text=True)
                self.assertEqual(run.returncode == 0, passes, run.stdout + run.stderr)


class CiRun(unittest.TestCase):
    # The CI entry sets the strict mode itself, whatever the runner's environment says.
    def test_the_ci_entry_runs_the_tests_strictly(self):
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, ".ci"))
            os.makedirs(os.path.join(folder, "scripts"))
            shutil.copy(os.path.join(SOURCE, ".ci/run"), os.path.join(folder, ".ci/run"))
            test = os.path.join(folder, "scripts/test")
            with open(test, "w") as file:
                file.write('#!/usr/bin/env bash\necho "CI=${CI:-unset}"\n')
            os.chmod(test, 0o755)
            for runner in ({}, {"CI": "false"}, {"CI": "true"}):
                with self.subTest(runner=runner):
                    env = {k: v for k, v in os.environ.items() if k != "CI"}
                    env.update(runner)
                    out = subprocess.run(["bash", os.path.join(folder, ".ci/run")], env=env, check=True,
                                         capture_output=True, text=True).stdout
                    self.assertEqual(out.strip(), "CI=true")


if __name__ == "__main__":
    unittest.main()
