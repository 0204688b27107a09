#!/bin/sh
# Linker launcher of vellumar.exe: links with the -win32 sibling of the given
# -posix compiler driver, whose libstdc++ and libgcc use Windows' own threads
# instead of winpthreads (which imports functions Windows XP lacks). The
# product's objects reference no pthread function, so the link fails loudly
# if one ever does.
compiler=$1
shift
exec "${compiler%-posix}-win32" "$@"
