// Loads a MIB module with net-snmp's ModuleStore, as Node programs do, and prints every object
// of the module that has an OID as "NAME OID", one per line. Exits 1 when the module does not
// load. Usage: node load-mib.js FILE MODULE
"use strict";
const snmp = require("net-snmp");

if (process.argv.length !== 4) {
    console.error("usage: node load-mib.js FILE MODULE");
    process.exit(2);
}
try {
    const store = snmp.createModuleStore();
    store.loadFromFile(process.argv[2]);
    const module = store.getModule(process.argv[3]);
    if (!module) {
        console.error("module " + process.argv[3] + " not loaded");
        process.exit(1);
    }
    for (const entry of Object.values(module)) {
        if (entry.ObjectName && entry.OID) {
            console.log(entry.ObjectName + " " + entry.OID);
        }
    }
} catch (e) {
    console.error(String(e && e.message ? e.message : e));
    process.exit(1);
}
