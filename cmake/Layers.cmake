# The source folders as a stack, from the bottom. A folder may include headers of its own
# and of folders on lower steps; folders on one step sit side by side and do not include
# each other. Code outside ui/ folders never includes a ui/ header (and never links Widgets).
set(OGE_LAYERS
  "base"
  "firebird"
  "pictures"
  "station"
  "datasource,script,exporter"
  "sequence,tools"
  "jobeditor"
  "catalog"
  "app")
