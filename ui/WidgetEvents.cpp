/*
 * Holds the one installed exception report; ReportException forwards to it and does nothing while
 * none is set.
 */
#include "ui/WidgetEvents.h"

namespace ui {

namespace {
TExceptionReport exceptionReport = nullptr;
}  // namespace

void SetExceptionReport(TExceptionReport report) noexcept { exceptionReport = report; }

void ReportException(TObject* sender) noexcept {
    if (exceptionReport) exceptionReport(sender);
}

}  // namespace ui
