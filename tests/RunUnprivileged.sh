#!/bin/sh
# Runs tests of a test program as an unprivileged user. The superuser may write into any folder
# and open any file, so tests of refused access only skip under it (and CI runs as the
# superuser); there they run again here under a throwaway user id that owns nothing. Run by
# anyone else, the tests simply run as that user.
#   RunUnprivileged.sh <test program> <gtest filter> [shipped data folder]
set -eu
program=$1
filter=$2
data=${3:-}

if [ "$(id -u)" -ne 0 ]; then
  exec "$program" --gtest_filter="$filter"
fi
command -v setpriv >/dev/null 2>&1 || { echo "setpriv (util-linux) is needed" >&2; exit 1; }

# A user and group id that no account and no group uses.
id=61000
while getent passwd "$id" >/dev/null 2>&1 || getent group "$id" >/dev/null 2>&1; do
  id=$((id + 1))
done

# The program may sit in a folder the throwaway user cannot reach (a clone under /root), so it
# runs from a copy in a folder of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$program" "$work/tests"
chmod 755 "$work/tests"
mkdir "$work/home"
chown "$id:$id" "$work/home"
# The shipped data (units files) sits in the source tree, out of the throwaway user's reach too.
if [ -n "$data" ]; then
  cp -r "$data" "$work/data"
  chmod -R a+rX "$work/data"
  export PLUVEXIS_TEST_DATA="$work/data"
fi

status=0
HOME="$work/home" TMPDIR=/tmp setpriv --reuid="$id" --regid="$id" --clear-groups \
  "$work/tests" --gtest_filter="$filter" >"$work/output" 2>&1 || status=$?
cat "$work/output"
[ "$status" -eq 0 ] || exit "$status"
# A test that skipped again did not run as meant.
if grep -q '^\[  SKIPPED \]' "$work/output"; then
  echo "a test skipped although it ran unprivileged" >&2
  exit 1
fi
grep -q '^\[  PASSED  \] [1-9]' "$work/output"
