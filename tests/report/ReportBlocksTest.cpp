#include "report/ReportBlocks.h"
