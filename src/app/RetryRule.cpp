// The retry rule, from the worker's own status texts.
#include "app/RetryRule.h"

#include "submit/BatchReport.h"

bool RowNeedsNoRetry(std::string_view returned) { return ReadsAccepted(returned) || returned == kTextRepeated; }
