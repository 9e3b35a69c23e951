#pragma once
// The watch point of the print-outs that tests turn: a test holds a part of
// a print-out back while it is read, to press Esc then. The program never
// sets it; the one way to is TTestSeam (tests/support), its friend.

#include <functional>

struct TPrintSeam {
    // Called on the thread that reads a part of a print-out (TPrintPages),
    // with the part, once its page is read and before it is laid out.
    std::function<void(int part)> PartRead;
};

class TTestSeam;

// The values the print-outs run with.
class TPrintSeams {
public:
    static const TPrintSeam& Get() { return s_seam; }

private:
    friend class TTestSeam;
    static TPrintSeam s_seam;
};
