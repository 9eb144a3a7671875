#pragma once
// The windows the program makes after the main window, in one place for the code that reaches several of
// them, and the palette form's pointer.

#include "acquisition/ui/activate_tcp_server_form.h"
#include "acquisition/ui/calibr_form.h"
#include "analysis/ui/gl_view.h"
#include "analysis/ui/graph_form.h"
#include "head/ui/pano_scan_dialog.h"
#include "head/ui/qor_ctrl.h"
#include "head/ui/set0_dialog.h"
#include "mainwindow/ui/film_process_form.h"
#include "mainwindow/ui/film_save_form.h"
#include "mainwindow/ui/info_form.h"
#include "mainwindow/ui/open_form.h"
#include "mainwindow/ui/palette_form.h"
#include "mainwindow/ui/print_form.h"

namespace calidarix {

extern TPaletteForm *PaletteForm;

} // namespace calidarix
