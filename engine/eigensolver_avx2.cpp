// The eigensolver's inner loops built for AVX2: four doubles to a vector, no FMA (contracting
// a * b + c into one rounding would change the bits). engine/CMakeLists.txt compiles this
// file alone with -mavx2 -mno-fma on x86-64; eigensolver.cpp checks the processor before it
// calls anything here. Nothing in this file may run before that check: no code outside the
// kernels, no dynamic initialisation, and no header beyond eigen_kernels.h, whose bodies are
// private to this file.
#include "engine/eigen_kernels.h"

namespace quorin::eigen_kernels {

#if defined(__AVX2__) && !defined(__FMA__)

namespace {
using Avx2Vector = double __attribute__((vector_size(32)));
constexpr KernelSet kAvx2Kernels{&updateAndMultiply<Avx2Vector, 2>, &accumulateQ<Avx2Vector, 8>, &applyRotations<Avx2Vector>};
} // namespace

const KernelSet* avx2Kernels()
{
    return &kAvx2Kernels;
}

#else

// Not an x86-64 build (or one with FMA allowed, which this solver never takes): no AVX2 set.
const KernelSet* avx2Kernels()
{
    return nullptr;
}

#endif

} // namespace quorin::eigen_kernels
