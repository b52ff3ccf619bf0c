#!/usr/bin/env node
// OPC UA test server for the discovery library's tests.
//
// Usage: node test_server.js PKI_FOLDER
// Starts two servers on 127.0.0.1 with the same small address space: the first admits
// anonymous users (security None, Sign and Sign & Encrypt), the second only the user
// "operator" with the password "secret". It also makes a client certificate with its key for
// the certificate identity. Prints {"port":N,"userPort":M,"userCert":FILE,"userKey":FILE} on
// standard output once both listen, and stops on SIGTERM, when the process that started it ends, or after
// ten minutes at the latest.
"use strict";

const net = require("net");
const path = require("path");
const {
    OPCUAServer,
    OPCUACertificateManager,
    DataType,
    MessageSecurityMode,
    SecurityPolicy,
} = require("node-opcua");

console.log = console.info = console.warn = console.error;

function freePort() {
    return new Promise((resolve, reject) => {
        const s = net.createServer();
        s.once("error", reject);
        s.listen(0, "127.0.0.1", () => {
            const { port } = s.address();
            s.close(() => resolve(port));
        });
    });
}

function buildAddressSpace(server) {
    const addressSpace = server.engine.addressSpace;
    const ns = addressSpace.getOwnNamespace();
    const ns2 = addressSpace.registerNamespace("urn:opc-ua-search:test:second");
    const objects = addressSpace.rootFolder.objects;

    const plant = ns.addFolder(objects, { browseName: "Plant", nodeId: "s=Plant" });
    const line = ns.addFolder(plant, { browseName: "Line1", nodeId: "s=Plant.Line1" });

    const variable = (namespace, parent, nodeId, browseName, dataType, value, writable) =>
        namespace.addVariable({
            organizedBy: parent,
            nodeId,
            browseName,
            dataType,
            accessLevel: writable ? "CurrentRead | CurrentWrite" : "CurrentRead",
            userAccessLevel: writable ? "CurrentRead | CurrentWrite" : "CurrentRead",
            value: { dataType: DataType[dataType], value },
        });

    variable(ns, plant, "i=1001", "Temperature", "Double", 21.5, false);
    variable(ns, plant, "s=Plant.Setpoint", "Setpoint", "Float", 20, true);
    variable(ns, line, "g=12345678-9ABC-DEF0-1122-334455667788", "Running", "Boolean", true, true);
    variable(ns, line, "i=1002", "Counter", "UInt32", 7, false);
    variable(ns, line, "s=Plant.Line1.Label", "Label", "String", "press", true);
    variable(ns2, objects, "i=5", "Pressure", "Int16", -3, false);
    variable(ns, line, "b=AQID", "Raw", "ByteString", Buffer.from([1, 2, 3]), false);
}

async function startServer(port, pki, options) {
    const serverCertificateManager = new OPCUACertificateManager({
        rootFolder: path.join(pki, `server-${port}`),
        automaticallyAcceptUnknownCertificate: true,
    });
    const server = new OPCUAServer({
        port,
        hostname: "127.0.0.1",
        alternateHostname: ["127.0.0.1"],
        resourcePath: "/UA/Test",
        serverCertificateManager,
        securityModes: [MessageSecurityMode.None, MessageSecurityMode.Sign, MessageSecurityMode.SignAndEncrypt],
        securityPolicies: [SecurityPolicy.None, SecurityPolicy.Basic256Sha256],
        ...options,
    });
    await server.initialize();
    buildAddressSpace(server);
    await server.start();
    return server;
}

async function makeUserCertificate(pki) {
    const manager = new OPCUACertificateManager({ rootFolder: path.join(pki, "user") });
    await manager.initialize();
    const userCert = path.join(manager.rootDir, "own", "certs", "user.pem");
    await manager.createSelfSignedCertificate({
        applicationUri: "urn:opc-ua-search:test:user",
        subject: "/CN=opc-ua-search-user",
        dns: [],
        startDate: new Date(),
        validity: 2,
        outputFile: userCert,
    });
    return { userCert, userKey: manager.privateKey };
}

async function main() {
    const pki = process.argv[2];
    if (!pki) throw new Error("usage: test_server.js PKI_FOLDER");
    const [port, userPort] = [await freePort(), await freePort()];
    const servers = [
        await startServer(port, pki, { allowAnonymous: true }),
        await startServer(userPort, pki, {
            allowAnonymous: false,
            userManager: { isValidUser: (user, password) => user === "operator" && password === "secret" },
        }),
    ];
    let stopping = false;
    const stop = async () => {
        if (stopping) return;
        stopping = true;
        await Promise.all(servers.map((s) => s.shutdown(0).catch(() => {})));
        process.exit(0);
    };
    process.on("SIGTERM", stop);
    process.on("SIGINT", stop);
    // A test that died without stopping its server leaves no server behind.
    const parent = process.ppid;
    setInterval(() => {
        if (process.ppid !== parent) stop();
    }, 500);
    setTimeout(stop, 10 * 60 * 1000);
    const identity = await makeUserCertificate(pki);
    process.stdout.write(JSON.stringify({ port, userPort, ...identity }) + "\n");
}

main().catch((e) => {
    process.stderr.write(`test server failed: ${e && e.stack ? e.stack : e}\n`);
    process.exit(1);
});
