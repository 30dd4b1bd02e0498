// Wiring the layers: the one file that names a hook of one folder next to the function of another.
#include "app/wiring.h"

#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "ui/ui_services.h"
#include "view/r_grid.h"
#include "view/view_services.h"

void App_RegisterLayers()
{
    grid_redraw = Edit_Redraw;
    grid_beep = Beep;
}

void App_InstallServices()
{
    UI_SetServices(UI_ProductServices());
    View_SetServices(View_ProductServices());
}
