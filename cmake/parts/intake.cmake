# Intake: gzip-compressed sitemaps are inflated with zlib.
target_link_libraries(quenlo_pure PUBLIC z)
