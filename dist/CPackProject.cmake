# Read by cpack when it runs: a package built without SOURCE_DATE_EPOCH stamps its files with the
# release day rather than the time of the build, so two builds of one version give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_PENTIX_SOURCE_DATE_EPOCH}")
endif()
