// The retry rule, from the worker's own status texts.
#include "app/RetryRule.h"

#include "submit/BatchTypes.h"

bool RowNeedsNoRetry(std::string_view returned) { return ReadsAccepted(returned) || returned == kTextRepeated; }
