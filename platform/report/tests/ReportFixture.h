#pragma once

#include "platform/report/Report.h"
#include "platform/report/ReportPipeline.h"

#include <memory>

// A landscape list of `rows` priced items: page header with a title and a
// bar, column titles, zebra detail rows, a summary with the total and a
// footer with the page number of the page count.
struct ListFixture
{
    explicit ListFixture(int rows);

    MemoryPipeline data;
    Report report;
    ReportDBText *description = nullptr;
    ReportSystemValue *pageNumber = nullptr;
    ReportLabel *total = nullptr;
    double sum = 0;
    bool nextWhite = true;
};
