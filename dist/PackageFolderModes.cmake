# Run by cpack on its staging folder before it packs: every folder of the package gets 0755.
# Folders made by the install follow the builder's umask even with modes given (mkdir masks
# them), and a folder others may write to would let them plant files the game loads.
execute_process(
  COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -type d -exec chmod 0755 {} +
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Could not set the package's folder modes")
endif()
