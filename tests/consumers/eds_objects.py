"""Prints how the python canopen library (the copy beside the EDS checkers) reads the objects of
an EDS from 0x2000 on: "INDEX VAR" for a variable, "INDEX s1,s2,..." with the sub-indexes of a
record. Usage: python3 eds_objects.py VALIDATORS_DIR FILE.eds"""
import os, sys, types

sys.path.insert(0, os.path.join(sys.argv[1], "canopen-eds"))
try:
    import can  # noqa: F401
except ImportError:  # reading a file never touches a CAN bus: the names are enough
    stub = types.ModuleType("can")
    stub.Listener = object
    stub.Message = object
    stub.BusABC = object
    stub.Notifier = object
    stub.CanError = Exception
    sys.modules["can"] = stub
import canopen  # noqa: E402

od = canopen.import_od(sys.argv[2], node_id=5)
for index in sorted(i for i in od.indices if i >= 0x2000 and i < 0x6000):
    obj = od[index]
    if isinstance(obj, canopen.objectdictionary.ODVariable):
        print("0x%04X VAR" % index)
    else:
        print("0x%04X %s" % (index, ",".join(str(s) for s in sorted(obj.subindices))))
