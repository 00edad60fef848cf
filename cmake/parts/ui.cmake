# The window's part beyond the core's libraries: the common dialogs (the export's Save As).
target_link_libraries(quenlo_core PUBLIC comdlg32)
