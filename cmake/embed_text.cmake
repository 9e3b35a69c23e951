# Writes the text file IN as a C++ raw string constant into the header OUT.
file(READ ${IN} TEXT)
get_filename_component(NAME ${IN} NAME_WE)
file(WRITE ${OUT} "#pragma once\n// Generated from ${NAME}.sql; do not edit.\nstatic const char kSchemaSql[] = R\"LOMSQL(${TEXT})LOMSQL\";\n")
