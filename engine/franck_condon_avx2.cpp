// The Franck-Condon overlap product built for AVX2: four doubles to a vector, no FMA
// (contracting a * b + c into one rounding would change the bits). engine/CMakeLists.txt
// compiles this file alone with -mavx2 -mno-fma on x86-64; franck_condon.cpp checks the
// processor before it calls anything here. Nothing in this file may run before that check:
// no code outside the kernel, no dynamic initialisation, and no header beyond
// overlap_kernels.h, whose bodies are private to this file.
#include "engine/overlap_kernels.h"

namespace quorin::overlap_kernels {

#if defined(__AVX2__) && !defined(__FMA__)

Product avx2Product()
{
    return &product;
}

#else

// Not an x86-64 build: no AVX2 product.
Product avx2Product()
{
    return nullptr;
}

#endif

} // namespace quorin::overlap_kernels
