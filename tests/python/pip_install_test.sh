#!/usr/bin/env bash
# pip installs the package from the source tree, offline and without build isolation, into a
# fresh virtual environment of every CPython 3.9 or later on the machine (Debian's python3,
# those on PATH and pyenv's), and runs the module's tests there: the standard-library ones everywhere, all
# of them where NumPy, PIL and pytest are there (Debian's, with its site packages).
# Usage: pip_install_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The compiled core is shared by the wheels of every Python (and kept between runs when
# GLYPHOR_PIP_BUILD_DIR names a folder for it).
export GLYPHOR_BUILD_DIR=${GLYPHOR_PIP_BUILD_DIR:-$work/build}
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1

candidates=(/usr/bin/python3 python3)
for minor in $(seq 9 20); do candidates+=("python3.$minor"); done
# pyenv's shims run only the versions selected; the others are in its versions folder.
if command -v pyenv >/dev/null 2>&1; then
    for p in "$(pyenv root)"/versions/*/bin/python3; do
        [ -x "$p" ] && candidates+=("$p")
    done
fi
declare -A seen=()
pythons=()
for c in "${candidates[@]}"; do
    command -v "$c" >/dev/null 2>&1 || continue
    # pyenv shims name versions that are not installed: those do not run.
    id=$("$c" -c 'import sys; print("%d.%d" % sys.version_info[:2], sys.base_prefix)' 2>/dev/null) ||
        continue
    version=${id%% *}
    [ "${version%%.*}" -eq 3 ] && [ "${version#*.}" -ge 9 ] || continue
    [ -z "${seen[$id]:-}" ] || continue
    "$c" -c 'import venv, ensurepip' 2>/dev/null || { echo "skip $c $version: no venv"; continue; }
    seen[$id]=1
    pythons+=("$c")
done
[ ${#pythons[@]} -gt 0 ] || { echo "no CPython 3.9 or later"; exit 1; }

status=0
n=0
for py in "${pythons[@]}"; do
    n=$((n + 1))
    version=$("$py" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
    for site in plain system; do
        # Only Debian's interpreter has NumPy, PIL and pytest in its site packages.
        [ $site = plain ] || [ "$py" = /usr/bin/python3 ] || continue
        venv=$work/venv-$n-$site
        flags=()
        [ $site = system ] && flags=(--system-site-packages)
        "$py" -m venv "${flags[@]}" "$venv"
        log=$work/pip-$n-$site.log
        if ! "$venv/bin/pip" install --no-build-isolation "$source_dir" >"$log" 2>&1; then
            echo "FAILED: pip install with $py ($version, $site)"; tail -n 30 "$log"; status=1
            continue
        fi
        cd "$work"
        if [ $site = system ]; then
            "$venv/bin/python" -m pytest -q -p no:cacheprovider "$source_dir/tests/python" ||
                { echo "FAILED: the module's tests with $py ($version) and NumPy"; status=1; }
        else
            "$venv/bin/python" -c 'import numpy' 2>/dev/null &&
                { echo "FAILED: $venv has NumPy"; status=1; }
            "$venv/bin/python" -m unittest discover -s "$source_dir/tests/python" \
                -p test_module_basics.py ||
                { echo "FAILED: the module's tests with $py ($version) without NumPy"; status=1; }
        fi
        "$venv/bin/pip" wheel --no-build-isolation --no-deps -w "$work/wheels-$n" "$source_dir" \
            >>"$log" 2>&1 || { echo "FAILED: pip wheel with $py"; status=1; }
        echo "$py ($version, $site): installed and tested"
    done
done
exit $status
