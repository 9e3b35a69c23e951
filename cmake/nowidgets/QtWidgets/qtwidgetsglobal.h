// Stands first on the core's include path: every header of Qt's widget module
// includes this one, so a core unit that reaches a widget header stops here
// (the missing file ends the compile after the message).
#error "The core has no widgets: this unit of the core includes a widget header (Qt Widgets), directly or through another header. Widgets belong in core/controls or a window folder."
#include "the core has no widgets"
