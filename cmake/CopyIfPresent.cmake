# cmake -DSRC=folder -DDST=folder -P CopyIfPresent.cmake: copies SRC to DST when SRC exists.
if(IS_DIRECTORY "${SRC}")
  file(COPY "${SRC}/" DESTINATION "${DST}")
endif()
