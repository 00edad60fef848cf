// The in-memory DLL loader object that holds the mapped skin kit.
#pragma once

class MemoryModule {
 public:
  MemoryModule() = default;
};
