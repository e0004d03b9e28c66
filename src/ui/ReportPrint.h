#pragma once
// Printing a report and writing it as PDF (Qt Print Support): one report
// line per printed line, in the fixed-pitch font at the size that fits the
// widest line across the page, landscape when that size on a portrait page
// would be below kMinPrintPoints; every page headed by the file name and
// "page / pages".

#include "view/ReportFile.h"

#include <QString>

class QPrinter;

namespace dorvan::ui {

inline constexpr qreal kMinPrintPoints = 7;
inline constexpr qreal kMaxPrintPoints = 10;

// The size in points at which widthCells cells of cellPerPoint points a
// point of size fill pageWidth points, capped at kMaxPrintPoints.
qreal fittingPoints(size_t widthCells, qreal pageWidth, qreal cellPerPoint);
// True when the report is printed across a landscape page: it would not fit
// a portrait page at kMinPrintPoints.
bool printsLandscape(size_t widthCells, qreal portraitWidth, qreal cellPerPoint);

// How a file goes onto the printer's pages; planning sets the printer's
// orientation.
struct PrintPlan
{
    bool landscape = false;
    qreal points = kMaxPrintPoints;
    int linesPerPage = 1;
    int pages = 1;
};
PrintPlan planPrint(const view::ReportFile &file, QPrinter &printer);

// Prints the whole file; false when the printer could not be started.
bool printReport(view::ReportFile &file, QPrinter &printer, const QString &title);

// Writes the file as PDF to pdfPath; false when it cannot be written.
bool exportReportPdf(view::ReportFile &file, const QString &pdfPath, const QString &title);

} // namespace dorvan::ui
