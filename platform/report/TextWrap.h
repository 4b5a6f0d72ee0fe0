#pragma once

#include "platform/report/ReportPage.h"

#include <QString>

#include <vector>

struct WrappedLine
{
    QString text;
    double width = 0;             // mm
    bool lastOfParagraph = false; // justified text leaves these as they are
};

// Breaks text into lines no wider than `width` millimetres, at blanks; a
// word wider than a whole line is broken inside so that nothing is lost.
// Line breaks of the text start new paragraphs.
std::vector<WrappedLine> wrapText(const ReportFont &font, const QString &text, double width);
