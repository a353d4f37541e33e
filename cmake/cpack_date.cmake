# Read by cpack before it packs: the changelog's newest date as SOURCE_DATE_EPOCH, unless
# the caller (dpkg-buildpackage, a rebuilder) gives a date of its own.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_WPINFO_RELEASE_EPOCH})
endif()
