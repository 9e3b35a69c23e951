// Stands first on the core's include path: every header of Qt's print support
// includes this one, so a core unit that reaches a printer header stops here
// (the missing file ends the compile after the message).
#error "The core has no widgets: this unit of the core includes a header of Qt Print Support, directly or through another header. Printing belongs in the report window (reports/)."
#include "the core has no widgets"
