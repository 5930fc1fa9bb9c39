#pragma once
// A loopback HTTP server that counts every connection and records the path each request asks
// for; it answers with an empty page. Tests of pages that must reach nothing point their
// addresses at it.
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

class RecordingServer {
public:
    RecordingServer() {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++Connections;
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->peek(4096);
                    if (!request.contains("\r\n\r\n"))
                        return;
                    Paths << QString::fromLatin1(request.left(request.indexOf("\r\n")).split(' ').value(1));
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    int Connections = 0;
    QStringList Paths;

private:
    QTcpServer m_server;
};
