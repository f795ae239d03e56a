#include "rtl/Units.h"

int main() {
    rtl::UnitTable units({});
    units.InitializeAll();
    units.FinalizeAll();
    return 0;
}
