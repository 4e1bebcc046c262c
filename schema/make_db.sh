#!/bin/sh
# Creates a station database from SQL scripts:  make_db.sh <isql> <out.fdb> <script>...
# The database (dialect 1, page size 8192, character set NONE) is built under a temporary
# name and moved into place only when every script ran without error, so a failed build
# never leaves a half-made file that looks up to date.
set -eu

if [ $# -lt 3 ]; then
  echo "usage: $0 <isql> <out.fdb> <script>..." >&2
  exit 2
fi
isql=$1
out=$2
shift 2

tmp="$out.tmp.$$"
rm -f "$out" "$tmp"
trap 'rm -f "$tmp"' EXIT

echo "CREATE DATABASE '$tmp' PAGE_SIZE 8192 DEFAULT CHARACTER SET NONE;" \
  | "$isql" -q -b -sqldialect 1 -user SYSDBA
for script in "$@"; do
  # isql -b stops at the first failing statement but still exits 0 when the statement
  # came from an input file; its error output is therefore treated as failure too.
  errors=$("$isql" -q -b -sqldialect 1 -user SYSDBA "$tmp" -i "$script" 2>&1 >/dev/null) || {
    printf '%s\n' "$errors" >&2
    exit 1
  }
  if [ -n "$errors" ]; then
    printf '%s: %s\n' "$script" "$errors" >&2
    exit 1
  fi
done
mv "$tmp" "$out"
trap - EXIT
