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

# The engine configuration the editor and the import program share (src/firebird/EngineRoot.h):
# a folder beside the programs with links to the installed engine's files and a firebird.conf
# of our own that runs the embedded engine in the Classic mode, in which both programs can
# attach one database file at the same time.
find_path(FIREBIRD_ROOT_DIR plugins/libEngine12.so
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/firebird/3.0 /usr/lib/firebird/3.0 /opt/firebird
  NO_DEFAULT_PATH)
if(FIREBIRD_ROOT_DIR)
  set(_engine_root ${OGE_PROGRAM_DIR}/firebird)
  file(MAKE_DIRECTORY ${_engine_root})
  file(GLOB _engine_files RELATIVE ${FIREBIRD_ROOT_DIR} ${FIREBIRD_ROOT_DIR}/*)
  foreach(_engine_file ${_engine_files})
    if(_engine_file STREQUAL "intl")
      # The engine does not load its character sets (WIN1252 ...) from a linked library: the
      # folder is our own, its configuration a link and its library a copy.
      if(IS_SYMLINK ${_engine_root}/intl)
        file(REMOVE ${_engine_root}/intl)
      endif()
      file(MAKE_DIRECTORY ${_engine_root}/intl)
      file(GLOB _intl_files RELATIVE ${FIREBIRD_ROOT_DIR}/intl ${FIREBIRD_ROOT_DIR}/intl/*)
      foreach(_intl_file ${_intl_files})
        if(_intl_file MATCHES "[.]so")
          file(COPY_FILE ${FIREBIRD_ROOT_DIR}/intl/${_intl_file} ${_engine_root}/intl/${_intl_file} ONLY_IF_DIFFERENT)
        else()
          file(CREATE_LINK ${FIREBIRD_ROOT_DIR}/intl/${_intl_file} ${_engine_root}/intl/${_intl_file} SYMBOLIC)
        endif()
      endforeach()
    elseif(NOT _engine_file STREQUAL "firebird.conf")
      file(CREATE_LINK ${FIREBIRD_ROOT_DIR}/${_engine_file} ${_engine_root}/${_engine_file} SYMBOLIC)
    endif()
  endforeach()
  configure_file(${CMAKE_SOURCE_DIR}/resources/firebird.conf ${_engine_root}/firebird.conf COPYONLY)
else()
  message(WARNING "The embedded engine's folder was not found: the editor and the import program "
                  "cannot share a database file at the same time.")
endif()
