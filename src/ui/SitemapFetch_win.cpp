// Sitemap fetch placeholder.
#include "ui/Intake.h"

void FetchSitemap() {}
