#pragma once
// The one way tests and benchmarks turn the program's limits and watch
// points: the layers keep them private and name this class as their friend,
// and only this folder defines it. Each returns the values the layer runs
// with; a test that changes one puts it back.

#include "paradoxtable.h"
#include "seam.h"

// the page views' and the print-outs' seams, of the windows' layers
// (windowtestsupport.cpp: the core's tests do not see them)
struct TPageSeam;
struct TPrintSeam;

class TTestSeam {
public:
    static TDbSeam& Db() { return TDbSeams::s_seam; }
    static TParadoxSeam& Paradox() { return TParadoxTable::s_seam; }
    // the page views' (windowtestsupport.cpp: the core's tests do not see them)
    static TPageSeam& Page();
    static TPrintSeam& Print();
};
