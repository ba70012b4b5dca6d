# Warnings for our own targets. No -march=native, -mfma or fast-math: the deliverables run on any x86-64
# machine and fused multiply-adds or reassociation would change the engine's results.
add_library(oxlen_warnings INTERFACE)
target_compile_options(oxlen_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion -Wformat=2
  $<$<BOOL:${OXLEN_WERROR}>:-Werror>)
# Keep x87-free, contraction-free floating point everywhere (GCC contracts by default outside ISO mode).
add_compile_options(-ffp-contract=off)
