// What the start button does: store the endpoint and submit every row.
#pragma once

void BatchLauncher();
