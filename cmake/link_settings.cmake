# Link settings of the build: the two web addresses the program opens (README, "Settings of
# the build"). Read by the root tree and by the fuzz targets' own tree.
set(QUORVEL_AVATAR_HOST "q.qlogo.cn" CACHE STRING "Host of the avatar download server")
set(QUORVEL_HOME_PAGE "http://www.tarnwick.example" CACHE STRING "The maker's home page")
