# Firebird 3 client: the OO API header and libfbclient (Debian ships no pkg-config file).
find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h REQUIRED)
find_library(FIREBIRD_CLIENT_LIBRARY NAMES fbclient REQUIRED)
add_library(Firebird::Client UNKNOWN IMPORTED)
set_target_properties(Firebird::Client PROPERTIES
  IMPORTED_LOCATION ${FIREBIRD_CLIENT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})

find_program(ISQL_FB NAMES isql-fb isql REQUIRED)
find_program(MSGFMT msgfmt REQUIRED)
find_program(XGETTEXT xgettext)

# The client library beside the program selects the embedded engine.
file(MAKE_DIRECTORY ${OGE_PROGRAM_DIR})
get_filename_component(_fb_real ${FIREBIRD_CLIENT_LIBRARY} REALPATH)
file(CREATE_LINK ${_fb_real} ${OGE_PROGRAM_DIR}/libfbclient.so SYMBOLIC)
