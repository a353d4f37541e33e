#pragma once
// What the real targets set up first, before they open anything of their own.

namespace platform {

// Descriptors 0-2 are made valid (/dev/null where one is closed), so that no
// descriptor of ours is taken for standard input or output; SIGXFSZ is ignored,
// so that a file-size limit gives a short write instead of ending the program.
void PrepareProcess();

}  // namespace platform
