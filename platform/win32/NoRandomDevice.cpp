// Linked into every program users run, as an object of its own. Every exception of the C++
// library's families (std::runtime_error and the rest) keeps its text in a copy-on-write string,
// whose instantiation (cow-string-inst.o) also holds std::random_device's constructor for that
// string kind; that one calls the constructor below, and the linker would take the random
// device's whole file (random.o) for it, and with it the library's own copy of std::string
// (string-inst.o): some 35 KiB for nothing, since no shipped program makes a random device.
// Defined here, the call is answered as a random device without any source of randomness
// answers it: by refusing. Should a shipped program ever use std::random_device, its other
// members bring random.o after all, and the link fails on this function's second definition.
#include <random>
#include <stdexcept>

void std::random_device::_M_init(const char*, std::size_t) {
  throw std::runtime_error("random_device: no source of random numbers in this program");
}
