#pragma once
// A thread whose work nobody waits for any more (a page view that is gone, a
// print-out given up while its parts are read) ends on its own: the window
// goes on at once, and what the thread still makes is dropped when it is
// done. Such a thread may still be laying out text, and the application's
// fonts must outlive it: the application waits for it before it ends.

class QThread;

// Takes over thread (started, or already ended), on the thread that made
// it: it is deleted once it has ended, and waited for before the
// application ends.
void LetThreadEnd(QThread* thread);
