// Whether an address-space limit (RLIMIT_AS) that a test sets binds the process. Under
// qemu-user, which runs the ARM64 build's tests here, setrlimit succeeds but limits
// nothing: qemu keeps the limit from its own memory by never applying it.
#pragma once

#include <string>

// Empty where a test that needs an enforced address-space limit can run; else why not,
// to skip it with. A reason comes only when both hold: an emulator says that it runs
// the test, through SKITTERDRIFT_TEST_EMULATOR (scripts/lib/run-under-qemu sets it),
// and a mapping past a limit set here succeeds. A native run therefore always runs such
// tests, whatever its environment holds, and so does an emulator that enforces the limit.
std::string UnenforcedAddressSpaceLimit();
