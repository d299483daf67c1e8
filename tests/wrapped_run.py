"""One run of a program, directly or under a wrapper such as Wine.

The test scripts run the tools through this module, so that the one known
fault of the wrapper is handled in one place.
"""

import subprocess
import sys
import tempfile


def run_once(command, stdin=None, cwd=None, env=None, timeout=120):
    """The exit status, standard output and standard error of command.

    stdout and stderr go to files, not pipes: under Wine a helper process
    can hold a pipe open after the program has ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.TemporaryFile() as inp:
        inp.write(stdin or b"")
        inp.seek(0)
        status = subprocess.call(command, cwd=cwd, stdin=inp, stdout=out,
                                 stderr=err, timeout=timeout, env=env)
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


def run(command, wrapper, stdin=None, cwd=None, env=None, timeout=120):
    """run_once of wrapper + command.

    Under load, Wine very rarely fails to start a process: status 1 with
    nothing on stdout or stderr, which the tools never do (every failure of
    their own prints a line, and every report prints a verdict). Under a
    wrapper such a run, and only such a run, is tried once more; run
    directly, it is a failure like any other."""
    full = list(wrapper) + list(command)
    status, out, err = run_once(full, stdin, cwd, env, timeout)
    if wrapper and status == 1 and not out and not err:
        sys.stderr.write("\n  [silent status 1 under %s: running %s once more]\n"
                         % (" ".join(wrapper), " ".join(map(str, command))))
        status, out, err = run_once(full, stdin, cwd, env, timeout)
    return status, out, err
