#include "mainwindow/ui/placeholder_forms.h"

namespace calidarix {

TPaletteForm *PaletteForm = nullptr;

} // namespace calidarix
