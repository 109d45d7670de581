// Included by each of the painter's sources, where all its float arithmetic lives.
// Every float operation must round to single precision, as SSE and every 64-bit target
// do: the x87 unit's wider registers would round some pixels differently by platform
// and by compiler. The 32-bit Windows build therefore passes -msse -mfpmath=sse, which
// moves float (not double) arithmetic to SSE; the painter has no double arithmetic, and
// -Wdouble-promotion keeps it so.
#pragma once

#if !(__FLT_EVAL_METHOD__ == 0 || (defined(__i386__) && defined(__SSE_MATH__)))
#error "the painter needs single-precision float evaluation (on 32-bit x86: -msse -mfpmath=sse)"
#endif
