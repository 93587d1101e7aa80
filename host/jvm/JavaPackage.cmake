# cmake -DIN=src.java -DOUT=dst.java -DPACKAGE=a.b.c -P JavaPackage.cmake
# Copies a host class source with its package line set to PACKAGE.
file(READ ${IN} _text)
string(REPLACE "package org.blockpuzzle.host;" "package ${PACKAGE};" _text "${_text}")
file(WRITE ${OUT} "${_text}")
