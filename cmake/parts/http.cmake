# The HTTP client's platform libraries beyond the core's own: MLang's class ids.
target_link_libraries(quenlo_core PUBLIC uuid oleaut32 ole32)
