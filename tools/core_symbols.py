#!/usr/bin/env python3
"""Checks that the core's libraries call nothing of the operating system.

`core_symbols.py NM LIBRARY...` lists the symbols the libraries use but do not
define themselves (nm -u) and passes when each is one that ALLOWED names and
DENIED does not: the C++ runtime, a few memory functions, the sanitizers. A
POSIX call (open, read, write, ioctl, getpid, ...) or the standard library's
files, threads and clocks are the platform's, reached through its interfaces.
Prints each symbol that is not allowed and exits 1.
"""
import re
import subprocess
import sys

ALLOWED = re.compile(
    r"std::.*|__gnu_cxx::.*|operator (new|delete).*|(typeinfo|vtable) for (std|__cxxabiv1)::.*"
    r"|__cxa_\w+|__gxx_personality_v0|_Unwind_\w+|__dso_handle|_GLOBAL_OFFSET_TABLE_"
    r"|__stack_chk_fail|mem(cpy|move|set|cmp|chr)|str(len|cmp|chr)"
    r"|__(asan|ubsan|sanitizer|sancov|lsan)_\w+")
DENIED = re.compile(
    r"std::(basic_[io]?fstream|basic_filebuf|filesystem::|this_thread::|thread::|random_device"
    r"|chrono::.*::now|ios_base::Init|(cin|cout|cerr|clog)\b).*")


def symbols(nm, libraries, *options):
    listing = subprocess.run([nm, "--demangle", "--format=just-symbols", *options, *libraries],
                             check=True, capture_output=True, text=True).stdout
    return {line for line in listing.splitlines() if line and not line.endswith(":")}


def main():
    nm, libraries = sys.argv[1], sys.argv[2:]
    used = symbols(nm, libraries, "--undefined-only") - symbols(nm, libraries, "--defined-only")
    faults = sorted(name for name in used if not ALLOWED.fullmatch(name) or DENIED.match(name))
    for name in faults:
        print(f"the core calls {name}")
    if faults:
        print("(the core reaches the machine only through platform/; tools/core_symbols.py says "
              "what it may call)")
        return 1
    print(f"the core's {len(used)} outside symbols are the language's own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
