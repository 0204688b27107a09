#!/bin/sh
# Runs a command on the session's route for 32-bit programs (see session.sh):
#   native  as it is: the kernel runs i386 programs itself
#   qemu    in a user and mount namespace of its own, whose private
#           binfmt_misc starts every i386 program through qemu-i386. Nothing
#           outside the namespace changes; Linux 6.7 or newer is needed.
if [ "${VELLUMAR_WINE_ROUTE:-native}" != qemu ]; then
  exec "$@"
fi
qemu=$(command -v qemu-i386) || { echo "route.sh: qemu-i386 is not installed (build.sh installs it)" >&2; exit 125; }
exec unshare --user --map-root-user --mount --fork sh -c '
  fail() { echo "route.sh: $1; the qemu route needs user namespaces and Linux 6.7 or newer" >&2; exit 125; }
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || fail "no private binfmt_misc"
  # The kernel reads the escapes itself; flags F (open qemu now) and P (keep argv[0]).
  printf "%s" ":qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:$0:FP" \
    >/proc/sys/fs/binfmt_misc/register 2>/dev/null || fail "qemu-i386 cannot be registered"
  exec "$@"' "$qemu" "$@"
